// pim: placeholder until its first file lands

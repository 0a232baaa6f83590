// core: placeholder until its first file lands

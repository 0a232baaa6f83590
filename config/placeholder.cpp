// config: placeholder until its first file lands

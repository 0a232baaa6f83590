// stack: placeholder until its first file lands

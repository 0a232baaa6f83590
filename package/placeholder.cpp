// package: placeholder until its first file lands

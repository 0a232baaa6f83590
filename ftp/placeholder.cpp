// ftp: placeholder until its first file lands

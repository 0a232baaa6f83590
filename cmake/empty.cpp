// The shared library is made of the folder targets linked in whole.

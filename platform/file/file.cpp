// platform/file: placeholder until the area lands

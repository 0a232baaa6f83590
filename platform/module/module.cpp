// platform/module: placeholder until the area lands

// platform/registry: placeholder until the area lands

// platform/window: placeholder until the area lands

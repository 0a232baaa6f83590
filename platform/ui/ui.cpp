// platform/ui: placeholder until the area lands

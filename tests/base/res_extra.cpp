// A static library that carries a resource module of its own ("extra").
int BaseResExtraAnchor() { return 0; }

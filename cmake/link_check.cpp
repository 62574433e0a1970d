// Linked with every object of one library and only the libraries it names: a reference to
// anything else fails the link.
int main() { return 0; }

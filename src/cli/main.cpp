// trevik-list: lists the files under a folder from the command line.
int main() { return 0; }

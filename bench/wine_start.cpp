// Wine's own start, as bench/run.sh takes it off the time of penmap-headless.exe: a program
// that does nothing, built and started as the Windows programs are.
int main() { return 0; }

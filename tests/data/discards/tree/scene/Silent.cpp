// Two discards without a reason among explained ones.
int32_t write(int32_t);
void silent() {
    (void)write(1);
    write(2);
    if (write(3) != 0) (void)write(4);
    (void)write(5); // the one that says why
}

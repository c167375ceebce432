// Every discard here says why, in each of the places a reason may stand.
int32_t write(int32_t);
void unused(int32_t value) {
    (void)value;
    (void)write(1); // a trailing reason
    // A reason above the statement.
    (void)write(2);
    // One reason above a run of discards and the header they hang on.
    if (value > 0)
        (void)write(3);
    (void)write(4);
    (void)write(5,
                6); // a reason after the statement's first line
}

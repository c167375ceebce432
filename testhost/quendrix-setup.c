/* The Set-Up command's program: everything it does lives in the host program's library. */
int qxSetupCommandMain(int argc, char** argv);

int main(int argc, char** argv) {
    return qxSetupCommandMain(argc, argv);
}

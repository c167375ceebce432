/* The main command's program: everything it does lives in the host program's library. */
int qxRenderCommandMain(int argc, char** argv);

int main(int argc, char** argv) {
    return qxRenderCommandMain(argc, argv);
}

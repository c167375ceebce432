/* The Set-Up command's program: everything it does lives in the host program's library. The program alone reads
   its environment: the display to show the windows on and the render thread limit (QX_THREADS). */
#include <stdlib.h>

int qxSetupCommandMain(int argc, char** argv, const char* display, const char* renderThreads);

int main(int argc, char** argv) {
    return qxSetupCommandMain(argc, argv, getenv("DISPLAY"), getenv("QX_THREADS"));
}

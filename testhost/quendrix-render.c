/* The main command's program: everything it does lives in the host program's library. The program alone reads its
   environment: the render thread limit (QX_THREADS). */
#include <stdlib.h>

int qxRenderCommandMain(int argc, char** argv, const char* renderThreads);

int main(int argc, char** argv) {
    return qxRenderCommandMain(argc, argv, getenv("QX_THREADS"));
}

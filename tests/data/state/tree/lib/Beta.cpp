// A static member and a thread_local.
namespace qx {

struct Box {
    static int made;
};

int Box::made = 0;

thread_local int tScratch = 0;

int beta() {
    return ++tScratch + Box::made;
}

} // namespace qx

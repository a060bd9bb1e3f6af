#pragma once
// The @-friend database of the composer.
class DBOper {
public:
    // Copies the shipped friend database into Documents when no copy is there yet.
    // Safe from a worker thread (the editor's background set-up calls it).
    static void initDB();
};

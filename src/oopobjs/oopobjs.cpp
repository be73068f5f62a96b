/*
 * Keeps a doubly linked object list through its head and tail references, and a kill list pushed
 * at its front. ADDP appends and DELETEP unlinks a node and deletes it with its object.
 * CLEANKILL_LIST hands each queued node to DELETEP, so nodes queued during a walk stay linked
 * until the clean-up.
 */
#include "oopobjs/oopobjs.h"

namespace oopobjs {

void ADDP(PLIST& NKBEG, PLIST& NKEND, PLIST& P) {
    P->NEXT = nullptr;
    if (NKEND == nullptr) {
        NKBEG = P;
        NKEND = P;
        P->PREV = nullptr;
    } else {
        P->PREV = NKEND;
        NKEND->NEXT = P;
        NKEND = P;
    }
}

void DELETEP(PLIST& NKBEG, PLIST& NKEND, PLIST& P) {
    // Equal ends mean P is the only node, so both ends become null.
    if (NKBEG == NKEND) {
        NKBEG = nullptr;
        NKEND = nullptr;
    } else if (P == NKBEG) {
        NKBEG = NKBEG->NEXT;
        NKBEG->PREV = nullptr;
    } else if (P == NKEND) {
        NKEND = NKEND->PREV;
        NKEND->NEXT = nullptr;
    } else {
        P->NEXT->PREV = P->PREV;
        P->PREV->NEXT = P->NEXT;
    }
    delete P;  // the node owns its object: this destroys the object first, then frees the node
}

void ADD2KILL_LIST(PKILL& KILL, PLIST& I) {
    KILL = new TKILL{I, KILL};
}

void CLEANKILL_LIST(PKILL& KILL, PLIST& NKBEG, PLIST& NKEND) {
    PKILL K = KILL;
    while (K != nullptr) {
        PKILL done_entry = K;
        K = K->NEXT;
        DELETEP(NKBEG, NKEND, done_entry->TK);
        delete done_entry;
    }
    KILL = nullptr;
}

void clear_all(PKILL& KILL, PLIST& NKBEG, PLIST& NKEND) {
    // Kill entries are freed here without DELETEP, because the loop below frees every node anyway.
    while (KILL != nullptr) {
        PKILL K = KILL;
        KILL = K->NEXT;
        delete K;
    }
    while (NKBEG != nullptr) {
        PLIST P = NKBEG;
        NKBEG = P->NEXT;
        delete P;
    }
    NKEND = nullptr;
}

}  // namespace oopobjs

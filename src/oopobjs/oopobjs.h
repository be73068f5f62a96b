// OOPOBJS: the base object, the object list whose nodes own their objects, and the kill list.
// Objects never unlink themselves while the list is walked: they queue their node on the kill list and the
// frame loop deletes everything queued in one place, at the very end of the frame.
#pragma once

#include <cstdint>
#include <memory>

namespace oopobjs {

class TOBJS;
class TOBJMOV;
struct TLIST;
struct TKILL;
using POBJS = TOBJS*;
using POBJMOV = TOBJMOV*;
using PLIST = TLIST*;
using PKILL = TKILL*;

// The base object. Fields in their declaration order; the virtual operations in the order of their slots.
class TOBJS {
public:
    int16_t NX = 0;          // map x: the reference point of the hit box and the sprite
    int16_t NY = 0;          // map y
    int16_t FLP = 0;         // animation frame
    int16_t NRX = 0;         // direction memory
    int16_t NUM_SPRITE = 0;  // unused by the game's types
    int16_t TIMEO = 0;       // frames left to live (shots)
    int16_t POINTAGE = 0;    // points for destroying it
    uint8_t MAPCOLOR = 0;    // radar dot colour, 0 for none
    bool ID = false;         // shots test it
    bool EXPLO = false;      // destroyed, exploding
    bool OVERSHOW = false;   // drawn in the late pass, over the tiles
    PLIST POWNER = nullptr;  // the node that holds it

    TOBJS() = default;
    TOBJS(const TOBJS&) = delete;
    TOBJS& operator=(const TOBJS&) = delete;

    virtual void DRAWITEMOBJECT() = 0;
    virtual void CALCITEMOBJECT() = 0;
    // A shot at (HX, HY) asks whether it hit this object; true means the shot is spent.
    virtual bool CHECKHIT(int16_t HX, int16_t HY, POBJS& ITEM) = 0;
    virtual ~TOBJS() = default;  // DONE
};

// The moving object: speed in map pixels per frame.
class TOBJMOV : public TOBJS {
public:
    int16_t NDX = 0;
    int16_t NDY = 0;
};

// Object list node: owns its object.
struct TLIST {
    std::unique_ptr<TOBJS> ITEM;
    PLIST PREV = nullptr;
    PLIST NEXT = nullptr;
};

// Kill list entry: a node waiting to be deleted.
struct TKILL {
    PLIST TK = nullptr;
    PKILL NEXT = nullptr;
};

// Appends P (its ITEM already set) at the tail.
void ADDP(PLIST& NKBEG, PLIST& NKEND, PLIST& P);
// Unlinks P, destroys its object and frees the node. P must be a node of the list; the caller's P is
// left as it was (dangling).
void DELETEP(PLIST& NKBEG, PLIST& NKEND, PLIST& P);
// Queues I for deletion; the kill list is newest first. A node may be queued once between clean-ups.
void ADD2KILL_LIST(PKILL& KILL, PLIST& I);
// Deletes every queued node (newest request first) and empties the kill list.
void CLEANKILL_LIST(PKILL& KILL, PLIST& NKBEG, PLIST& NKEND);

// Drops the kill list and every node of the list with its object (a fresh level, tests).
void clear_all(PKILL& KILL, PLIST& NKBEG, PLIST& NKEND);

}  // namespace oopobjs

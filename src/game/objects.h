// The creatures of the level and the shots: their types, the game's object list and kill list, and the
// routines the frame loop and the map hooks call.
#pragma once

#include <cstdint>
#include <memory>

#include "oopobjs/oopobjs.h"

namespace game {

using oopobjs::PKILL;
using oopobjs::PLIST;
using oopobjs::POBJS;

// The object list (first and last node) and the kill list (most recent request first).
extern PLIST NKBEG;
extern PLIST NKEND;
extern PKILL KILL;

// ----- the frame's walks -----------------------------------------------------------------------------------
// Every object moves, in list order; an object appended during the walk moves in the same walk.
void CALCITEMS();
// Draws, in list order, every object whose OVERSHOW equals OVER, on the active page.
void DRAWITEMS(bool OVER);
// The hit test of shot ITEM at (HX, HY): the hittable objects are asked in list order until one answers
// true.
bool CHECKALLHIT(int16_t HX, int16_t HY, POBJS ITEM);

// ----- creation ----------------------------------------------------------------------------------------
void ADDNAKE();     // the A key and the start population
void ADDSIMMERS();  // the S key
void ADDFIRE();     // the firing step of the player update
// A start-population object (clod or girl): appended without an owner link, since it never leaves.
// An object that found no ground to stand on is dropped (see placed).
void add_static(std::unique_ptr<oopobjs::TOBJS> OBJ);

// Number of objects in the list (the trace of scripted runs).
int32_t object_count();
// Empties both lists, deleting every object (a fresh level, tests).
void clear_objects();

// ----- the types ----------------------------------------------------------------------------------------
// A shot: flies sideways from the player, speeds up, lives 15 frames. The ancestor of every game object.
class TSHOT : public oopobjs::TOBJMOV {
public:
    TSHOT();  // INIT: at the player, flying the way he faces
    void DRAWITEMOBJECT() override;
    void CALCITEMOBJECT() override;
    bool CHECKHIT(int16_t HX, int16_t HY, POBJS& ITEM) override;

    // False when the placement search found no walkable ground at all; such an object is never added.
    bool placed = true;

protected:
    struct no_init {};
    explicit TSHOT(no_init) {}  // descendants set their own fields
};
using PSHOT = TSHOT*;

// A drifting decoration, drawn over everything, wrapping far beyond the sides of the map.
class TCLOD : public TSHOT {
public:
    TCLOD();
    void DRAWITEMOBJECT() override;
    void CALCITEMOBJECT() override;
};
using PCLOD = TCLOD*;

// Walks the ledges, falls off edges, deflects shots; cannot be destroyed.
class TGIRL : public TSHOT {
public:
    bool GOUP = false;
    bool GODOWN = false;

    TGIRL();
    void DRAWITEMOBJECT() override;
    void CALCITEMOBJECT() override;
    bool CHECKHIT(int16_t HX, int16_t HY, POBJS& ITEM) override;
    // Makes her follow the player; nothing in the game calls it.
    virtual void CHECKPLAYERTOUCH();
};
using PGIRL = TGIRL*;

// The enemy: patrols its ledge, shoves and hurts the player, explodes when shot.
class TNAKE : public TSHOT {
public:
    bool TRN = false;  // playing the turn-around

    TNAKE();
    void DRAWITEMOBJECT() override;
    void CALCITEMOBJECT() override;
    bool CHECKHIT(int16_t HX, int16_t HY, POBJS& ITEM) override;
    virtual void CHECKPLAYERTOUCH();

protected:
    explicit TNAKE(no_init n) : TSHOT(n) {}
};
using PNAKE = TNAKE*;

// The nake's cousin: fixed speed, worth more, no walk cycle, vanishes when shot, not on the radar.
class TSIMM : public TNAKE {
public:
    TSIMM();
    void DRAWITEMOBJECT() override;
};
using PSIMM = TSIMM*;

// How many random tries a placement search makes before it looks over the whole map in order.
constexpr int32_t place_tries = 65536;

}  // namespace game

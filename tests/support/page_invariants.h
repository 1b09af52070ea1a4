// The structural invariants of a page, checked from scratch: the order and
// the rings are consistent doubly linked lists holding the same objects, each
// in the ring it says; parents precede children and parents/children lists
// mirror each other; the hidden count counts the objects hidden by the user;
// every handle in a list names a live object of the order; the selection,
// the mark slots and the flagged sets agree with the objects' words.
#pragma once

#include <string>

struct Sketch;

/* An empty string when every invariant holds, else a description of the first few broken ones. */
std::string CheckPageInvariants(Sketch* page);

// The construction order and the drawing-category rings of the current page.
//
// Construction order: a doubly linked list through the objects' order links
// from the page's first to its last object; parents always come before their
// children. Category rings: per drawing category k (0-10) a circular doubly
// linked list through the objects' ring links; the page keeps the ring's last
// object, whose next link leads to the first.
#pragma once

#include <cstdint>

struct SketchObject;

/*
** Inserts the object in the construction order after `after`, at the start
** for null, or at the end for NotLinked(); raises the structure-change
** counter, tells the marks the object is back, links it into its ring,
** counts it when hidden by the user and marks command-state group 12 stale
** on the front page. An object already in the order is left alone.
*/
void InsertInOrder(SketchObject* object, SketchObject* after);

/*
** Takes the object out of the construction order: stops the motion that
** involves it and detaches it as an action button, raises the
** structure-change counter, unlinks it (order links NotLinked()), takes it
** out of its ring and uncounts it when hidden by the user.
*/
void RemoveFromOrder(SketchObject* object);

/*
** Moves an object of the order to just after `after` (to the start for
** null), nothing else about it changing: its ring, marks, motion and state
** stay. Raises the structure-change counter; the order stamps follow.
*/
void MoveInOrder(SketchObject* object, SketchObject* after);

/*
** Links the object into the ring of its category. Points and straight
** objects keep an order within their ring: specials (points with their own
** parameter; segments) at the front, newest first; early objects (free
** points; rays) after the specials; the rest appended. Other kinds are
** appended. The ring is stored in the object.
*/
void AddToCategoryRing(SketchObject* object);

/* Takes the object out of the ring it was linked into, clearing that ring's last-selected slot when it held it. */
void RemoveFromCategoryRing(SketchObject* object);

/* Moves the object to the ring of its present category (after its kind, type or ring source changed). */
void RelinkCategoryRing(SketchObject* object);

/*
** Makes the order stamps of the current page ascend along the construction
** order again when an insertion in the middle disturbed them; linear in the
** page's objects, and only then. Returns true when the stamps are valid.
*/
bool ValidateOrderStamps();

/* Number of objects in the current page's construction order (a walk; for checks and tests). */
uint32_t OrderCount();

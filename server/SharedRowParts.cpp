/*
 * Empties all four shapes and restarts replacement at the first slot, each marked with a new
 * generation.
 */
#include "SharedRowParts.h"

void SharedRowParts::forgetShapes()
{
    for (Shape &shape : shapes) {
        shape.keys.clear();
        shape.places.clear();
        shape.readings.clear();
        shape.repeatsKey = false;
        shape.generation = ++generations;
    }
    nextShape = 0;
}

/*
 * Defines the prompter interface's virtual destructor out of line.
 */
#include "Prompter.h"

Prompter::~Prompter() = default;

/*
 * Declares a class with no state and no behaviour.
 */
#pragma once

class clsGlobals
{
public:
};


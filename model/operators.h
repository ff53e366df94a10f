#pragma once

class clsOperators
{
public:
};


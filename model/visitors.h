#pragma once

class clsVisitors
{
public:
};


#pragma once

class clsChattingVisitors
{
public:
};


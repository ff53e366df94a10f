#pragma once

class clsSites
{
public:
};


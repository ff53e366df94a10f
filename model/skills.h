#pragma once

class clsSkills
{
public:
};


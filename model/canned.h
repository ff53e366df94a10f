#pragma once

class clsChatCannedResponses
{
public:
};


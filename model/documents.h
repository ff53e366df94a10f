/*
 * Declares clsUploadedFiles, an empty class that holds no data yet.
 */
#pragma once

class clsUploadedFiles
{
public:
};


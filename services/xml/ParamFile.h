#pragma once
// The default parameters file (Parameter.xml, also the parameters saved with
// a work): its reader and writer over a CXML document. The record is in
// services/xml/DefaultParam.h.
#include "services/xml/DefaultParam.h"
#include "services/xml/XML.h"

// Reads the parameters into param; memberFlag 0 also reads the member id,
// 1 keeps the caller's. 1 read, 0 not.
int GetDefaultParam(CXML& xml, ST_DEFAULT_PARAM* param, int memberFlag);
// Writes the parameters to the document's path: 1 saved, 0 not.
int SaveDefaultParam(CXML& xml, const ST_DEFAULT_PARAM* param);

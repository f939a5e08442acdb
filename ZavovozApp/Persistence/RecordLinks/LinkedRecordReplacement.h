#pragma once
// The wanted link list of one (record, link field) is a model value, so that imports below the
// repository can produce it; the repository's link writers take it from there.

#include "Model/LinkedRecordReplacement.h"

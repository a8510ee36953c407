// The row's parts moved to the kit; this name stays until every user includes the kit's header.
#pragma once

#include "ui/kit/row_parts.h"

#pragma once
// Every class of the board database.
#include "pxdb/Bom.h"
#include "pxdb/DbBase.h"
#include "pxdb/DbPainter.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Header.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PolyPntIter.h"
#include "pxdb/Props.h"

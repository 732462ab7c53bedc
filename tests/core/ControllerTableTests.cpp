#include "support/Fixtures.h"

TEST (ControllerTable, FillsOnce)
{
    PrepareControllers();
    PrepareControllers();
    EXPECT_EQ (Controllers[93].paramId, "LFO_SYNC");
    EXPECT_EQ (Controllers[0].choices.size(), 0);
    EXPECT_EQ (Controllers[12].choices.size(), 13);
}

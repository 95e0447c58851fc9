/*
 * Checks that InitVariables puts the clock, level, boot and PCM settings back to fixed defaults
 * and touches nothing else the test looks at. The test fills an opened session with other values,
 * calls InitVariables once and then compares both groups. The reset reaches across two objects,
 * since iClockGear sits in Module1 and the rest in Window1.
 */
#include <gtest/gtest.h>

#include "../test_support.h"
#include "core/files/startup.h"
#include "core/model/module1.h"
#include "core/model/session.h"
#include "core/model/window1_state.h"

namespace corvalis {
namespace {

TEST(InitVariablesTest, RestoresTheGeneratorDefaultsOnly) {
  Session s = test_support::OpenedSession();
  Window1State& w = s.Window1;
  Module1Module& Module1 = s.Module1;
  EXPECT_EQ(w.iAuxFreq, 0u);  // until the opening sequence runs the reset
  // These values differ from the defaults expected below, so a field the reset forgot would fail
  // its check.
  w.iSWLevel = 1;
  w.iGPILevel = 2;
  w.iExtClockLevel = 3;
  w.iClkZin = 0;
  w.iBusHold = 0;
  Module1.iClockGear = 3;
  w.iClockSource = 1;
  w.iBootRows = 15;
  w.iBootCols = 7;
  w.iBootFrequency = 9600000;
  w.iNbrOfIgnoredSyncLoss = 4;
  w.iPllBypass = 1;
  w.iPDMSetup = 5;
  w.iPCMClockMode = 2;
  w.iPCMClockDiv = 9;
  w.iPCMSampleRate = 11;
  // Left alone by the reset.
  w.iClockOutput = 1;
  w.flgPxMOTrack = 1;
  w.iTrackAddress = 15;
  w.iTrackPort = 4;
  w.iInsertPing = 8;
  w.flgEnableAutoRestart = 1;
  w.iRestartDelay = 50;
  w.iPCMFreq = 1;
  w.iPCMDivider = 6;
  w.strCreator = "me";
  w.strScriptDefArray = {"a", "b"};

  InitVariables(s);

  EXPECT_EQ(w.iSWLevel, 1800);
  EXPECT_EQ(w.iGPILevel, 1800);
  EXPECT_EQ(w.iExtClockLevel, 3300);
  EXPECT_EQ(w.iClkZin, 1);
  EXPECT_EQ(w.iBusHold, 1);
  EXPECT_EQ(Module1.iClockGear, 1);
  EXPECT_EQ(w.iClockSource, 0);
  EXPECT_EQ(w.iBootRows, 0);
  EXPECT_EQ(w.iBootCols, 0);
  EXPECT_EQ(w.iBootFrequency, 12288000);
  // iAuxFreq is not assigned in this test, so the change from 0 comes from InitVariables alone.
  EXPECT_EQ(w.iAuxFreq, 3072000u);
  EXPECT_EQ(w.iNbrOfIgnoredSyncLoss, 0);
  EXPECT_EQ(w.iPllBypass, 0);
  EXPECT_EQ(w.iPDMSetup, 0);
  EXPECT_EQ(w.iPCMClockMode, 0);
  EXPECT_EQ(w.iPCMClockDiv, 3);
  EXPECT_EQ(w.iPCMSampleRate, 2);

  // From here on, the values must be the ones assigned before the call.
  EXPECT_EQ(w.iClockOutput, 1);
  EXPECT_EQ(w.flgPxMOTrack, 1);
  EXPECT_EQ(w.iTrackAddress, 15);
  EXPECT_EQ(w.iTrackPort, 4);
  EXPECT_EQ(w.iInsertPing, 8);
  EXPECT_EQ(w.flgEnableAutoRestart, 1);
  EXPECT_EQ(w.iRestartDelay, 50);
  EXPECT_EQ(w.iPCMFreq, 1);
  EXPECT_EQ(w.iPCMDivider, 6);
  EXPECT_EQ(w.strCreator, "me");
  EXPECT_EQ(w.strScriptDefArray.size(), 2u);
}

}  // namespace
}  // namespace corvalis

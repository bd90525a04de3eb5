// The test programs share one precompiled header (gtest, gmock and the Qt
// Core headers most tests include); this library only builds it.

#pragma once
// Small data files that several tests read: three ship hulls, of which the
// second (Probe) is the small one, and two components, of which the second
// (Rack) has no Y.

namespace tolvex::test {

inline constexpr const char* THREE_HULLS =
    "<ShipHullList>\n"
    "  <ShipHull><Name>Corvette</Name><DisplaySize>36</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Probe</Name><DisplaySize>3</DisplaySize></ShipHull>\n"
    "  <ShipHull><Name>Carrier</Name><DisplaySize>120</DisplaySize></ShipHull>\n"
    "</ShipHullList>\n";

inline constexpr const char* TWO_COMPONENTS =
    "<ComponentDefinitionList>\n"
    "  <ComponentDefinition><ComponentId>12</ComponentId><Name>Laser</Name>"
    "<BodyScaling><X>0.75</X><Y>1.0</Y></BodyScaling></ComponentDefinition>\n"
    "  <ComponentDefinition><ComponentId>13</ComponentId><Name>Rack</Name>"
    "<BodyScaling><X>2.25</X></BodyScaling></ComponentDefinition>\n"
    "</ComponentDefinitionList>\n";

} // namespace tolvex::test

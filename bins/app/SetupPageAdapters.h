// SetupPageAdapters: the Set-Up window's pages as the window sees them (SetupPage), each wrapping the tab that
// implements it: the camera presets, object, lights and material palette pages of the lower-left area; the shape,
// imported object, material editor, object styles, light editor and lighting styles pages of the right area.
// registerSetupPageAdapters fills the Set-Up services' page table with their factories, so every Set-Up window made
// with it afterwards shows them.
//
//     registerSetupPageAdapters(services.pageFactories(), links, panelServices);   // once, before any application
//
// Each adapter owns its tab (the tab's window is a child of the Set-Up window); the tabs register themselves with
// the application that is current when the window is built, which is the one whose window it is.
#pragma once

namespace qx {

class ObjectPanelServices;
class PageLinks;
class SetupPageFactories;

// links: what the object and shape pages reach outside themselves; panelServices: what the object sub-panels of the
// shape and imported object pages reach. Both outlive every page made.
void registerSetupPageAdapters(SetupPageFactories& factories, PageLinks& links, ObjectPanelServices& panelServices);

} // namespace qx

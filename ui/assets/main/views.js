// Route id → view module.
//
// A view module exports:
//   render(ctx)                 the view's markup (a Trusted fragment)
//   actions                     data-action name → (ctx, element, event) => void | Promise,
//                               called for clicks and for `change` events
//   inputs (optional)           the same for `input` events (each keystroke)
//   load(ctx) (optional)        fetches the route's data beyond the start-up payload
//   mounted(ctx, root)          (optional) runs after the view's markup is in place
//   onEvent(ctx, name, payload) (optional) a pushed event while the view is shown
//   createState() (optional)    page-lifetime state, kept as page[<route id>]
// ctx is { store, page, navigate, renderView, openModal, askText, askChoice,
// confirm, loadRouteData }. An action is looked up in the shown view first,
// then among the frame's own; a control drawn by several views has its
// action in the frame.
import * as about from './about.js';
import * as historyView from './history/view.js';
import * as home from './home.js';
import * as placeholder from './placeholder.js';
import * as settingsCapture from './settings/capture.js';
import * as settingsGeneral from './settings/general.js';
import * as settingsOutput from './settings/output.js';
import * as settingsPrivacy from './settings/privacy.js';
import * as hotkeys from './hotkeys.js';
import * as steps from './steps.js';
import * as workflows from './workflows.js';

export const views = {
  home,
  history: historyView,
  steps,
  general: settingsGeneral,
  capture: settingsCapture,
  hotkeys,
  output: settingsOutput,
  workflows,
  privacy: settingsPrivacy,
  about,
};

// The main window's routes, in sidebar order.

export const routes = Object.freeze([
  { id: 'home', icon: 'region', title: 'nav.home', group: 'main' },
  { id: 'history', icon: 'history', title: 'nav.history', group: 'main' },
  { id: 'steps', icon: 'steps', title: 'nav.steps', group: 'main' },
  { id: 'general', icon: 'sliders', title: 'nav.general', group: 'settings' },
  { id: 'capture', icon: 'crosshair', title: 'nav.capture', group: 'settings' },
  { id: 'hotkeys', icon: 'keyboard', title: 'nav.hotkeys', group: 'settings' },
  { id: 'output', icon: 'folder', title: 'nav.output', group: 'settings' },
  { id: 'workflows', icon: 'bolt', title: 'nav.workflows', group: 'settings' },
  { id: 'privacy', icon: 'shield', title: 'nav.privacy', group: 'settings' },
  { id: 'about', icon: 'info', title: 'nav.about', group: 'settings' },
]);

/** The route of that id, or undefined. */
export const routeById = (id) => routes.find((route) => route.id === id);

/** The route named by an address fragment ("#history"); home for anything else. */
export function routeFromHash(hash) {
  const id = String(hash ?? '').replace(/^#/, '');
  return routeById(id) ? id : 'home';
}

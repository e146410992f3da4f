// Keeps a window's browser context on the program's own pages.

/**
 * A window shows the program's pages and nothing else: a navigation of any
 * frame, or a pop-up, to another origin (scheme, host and port) than
 * `origin()` is refused. The pages open outside links through the program,
 * which hands them to the system's browser.
 */
export async function keepOnPages(context, origin, log) {
  await context.route('**/*', (route) => {
    const request = route.request();
    if (request.isNavigationRequest() && new URL(request.url()).origin !== origin()) {
      log(`viewer: refused a navigation to ${new URL(request.url()).origin}`);
      return route.abort('aborted');
    }
    return route.continue();
  });
}

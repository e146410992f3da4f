// Finds the program's icon in the notification area of Wine's taskbar, as
// a user finds it: the rightmost drawn thing in the bar at the bottom.
import { screenshot, SCREEN, waitFor } from './harness.mjs';

const at = (image, x, y) => {
  const i = (y * image.width + x) * 3;
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
};
const same = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) < 24;

/** The centre of the tray icon on the screen: { x, y }. */
export async function findTrayIcon() {
  return waitFor(
    'the tray icon',
    async () => {
      const image = await screenshot();
      // The bar: the bottom rows of one colour other than the desktop's.
      const desktop = at(image, SCREEN.width / 2, SCREEN.height / 2);
      const bar = at(image, 2, SCREEN.height - 3);
      if (same(bar, desktop)) return null;
      let top = SCREEN.height - 3;
      while (top > SCREEN.height - 80 && !same(at(image, 2, top - 1), desktop)) top -= 1;
      // The icon: the rightmost columns in the bar that differ from it.
      const middle = Math.round((top + SCREEN.height) / 2);
      for (let x = SCREEN.width - 3; x > SCREEN.width - 400; x -= 1) {
        let hits = 0;
        for (let y = top + 2; y < SCREEN.height - 2; y += 1) if (!same(at(image, x, y), bar)) hits += 1;
        if (hits >= 4) return { x: x - 7, y: middle };
      }
      return null;
    },
    { timeout: 30000, every: 500 },
  );
}

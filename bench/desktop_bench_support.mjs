// What the desktop benches share: their command-line options, the median
// they report, and the machine's load printed beside the figures.
import { execFileSync } from 'node:child_process';

/** The word after `name` on the command line, or `fallback`. */
export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}

/** The number after `name` on the command line, or `fallback`. */
export const numberOption = (name, fallback) => Number(option(name, fallback));

/** The median of `values`; NaN when there are none. */
export function median(values) {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** The machine's load as `uptime` prints it. */
export const uptime = () => execFileSync('uptime', { encoding: 'utf8' }).trim();

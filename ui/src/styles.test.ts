// The page's colours are named once, on :root, and used by name: every name
// is used and every use has a name. The pairs the page draws text with are
// readable (WCAG AA: a contrast ratio of at least 4.5).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const css = readFileSync(join(__dirname, 'styles.css'), 'utf8');
const rootBlock = /:root\s*\{([^}]*)\}/.exec(css)![1];
const rest = css.replace(/:root\s*\{[^}]*\}/, '');
const colours: Record<string, string> = Object.fromEntries(
  [...rootBlock.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]),
);

/** Relative luminance of a #rgb or #rrggbb colour (WCAG 2). */
function luminance(hex: string): number {
  let digits = hex.slice(1);
  if (digits.length === 3) digits = [...digits].map((d) => d + d).join('');
  const [r, g, b] = [0, 2, 4].map((i) => {
    const c = parseInt(digits.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const colour = (name: string) => colours[name] ?? name;

describe('style sheet', () => {
  it('uses every colour name it defines, and defines every name it uses', () => {
    const used = new Set([...rest.matchAll(/var\(--([\w-]+)\)/g)].map((m) => m[1]));
    expect(Object.keys(colours).length).toBeGreaterThan(0);
    expect([...used].sort()).toEqual(Object.keys(colours).sort());
  });

  it('uses no other colour outside :root but white text and the black shadows', () => {
    const literal = new Set(rest.match(/#[0-9a-fA-F]{3,8}\b|rgba?\([^)]*\)/g));
    expect([...literal].sort()).toEqual(['#0000001f', '#fff']);
  });

  it('measures contrast as WCAG does', () => {
    expect(contrast('#000', '#fff')).toBeCloseTo(21, 5);
    expect(contrast('#777', '#fff')).toBeCloseTo(4.48, 2);
  });

  it.each([
    ['text', 'bg'],
    ['text', 'gray-100'],
    ['text', 'primary-bg'],
    ['text-secondary', 'bg'],
    ['text-secondary', 'gray-100'],
    ['warning', 'bg'],
    ['error', 'bg'],
    ['#fff', 'primary'],
    ['#fff', 'primary-active'],
    ['primary', 'primary-bg'],
  ])('draws %s on %s with a contrast of at least 4.5', (fore, back) => {
    expect(contrast(colour(fore), colour(back))).toBeGreaterThanOrEqual(4.5);
  });
});

// The colour names of the page are defined once, on :root, and the rules use
// them by name rather than repeating the colours.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';

const css = readFileSync(join(__dirname, 'styles.css'), 'utf8');

describe('style sheet', () => {
  it('defines the ten colour names on :root', () => {
    const root = /:root\s*\{([^}]*)\}/.exec(css)![1];
    const names = Object.fromEntries([...root.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1], m[2].trim()]));
    expect(names).toEqual({
      primary: '#7d33cc',
      'primary-active': '#592491',
      'primary-bg': '#f2ebfa',
      text: '#21232a',
      'text-secondary': '#6b707c',
      bg: '#fff',
      'gray-100': '#f7f8f9',
      'gray-300': '#e4e6ea',
      warning: '#9a4e00',
      error: '#c53030',
    });
  });

  it('uses no other colour outside :root but white text and the black shadows', () => {
    const rest = css.replace(/:root\s*\{[^}]*\}/, '');
    const colours = new Set(rest.match(/#[0-9a-fA-F]{3,8}\b|rgba?\([^)]*\)/g));
    expect([...colours].sort()).toEqual(['#0000001f', '#fff']);
  });
});

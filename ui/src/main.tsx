// Entry of the page's script: the Inter faces, the style sheet, and the
// interface (with the update button in its header) rendered once into the
// document's only element, "root".
import '@fontsource/inter/400.css';
import '@fontsource/inter/500.css';
import '@fontsource/inter/600.css';
import './styles.css';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { UpdateNotifier } from './UpdateNotifier';

createRoot(document.getElementById('root')!).render(<App header={<UpdateNotifier />} />);

// The table of a chart is the first text in weight 500; fetching that face now
// keeps its two files (Latin and Cyrillic) out of the first chart's paint.
void document.fonts?.load('500 1em Inter', 'Aa Аа').catch(() => undefined);

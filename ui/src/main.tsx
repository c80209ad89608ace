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
